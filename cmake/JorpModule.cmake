# Warnings and the sanitizer preset, in one place for every target.
function(jorp_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(JORP_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(JORP_SANITIZE)
    # -O1: the checked suite runs several times faster than unoptimised,
    # and the checks stay (the sanitizers' own advice). GCC's
    # maybe-uninitialized guesses go wrong with the sanitizers at -O1 (in
    # the standard headers); the optimised build without them keeps it.
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                           -fno-sanitize-recover=all -fno-omit-frame-pointer -O1
                           -Wno-maybe-uninitialized)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

if(JORP_SANITIZE)
  add_link_options(-fsanitize=address,undefined)
endif()

# A folder's library: every .cpp in the folder.
function(jorp_module folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(jorp_${folder} STATIC ${sources})
  target_include_directories(jorp_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  jorp_warnings(jorp_${folder})
endfunction()
