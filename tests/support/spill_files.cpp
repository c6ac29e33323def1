/*
 * Inspects a process from outside through the filesystem and /proc. It counts a directory's
 * entries, and lists the process's descriptors still open on unlinked jorp- files of a directory.
 * process_input_bytes adds the sizes of those files to what process_read_bytes reports.
 */
#include "support/spill_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/pty_screen.h"

int dir_entries(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return -1;
    int n = 0;
    while (dirent* e = readdir(d))
        n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    closedir(d);
    return n;
}

std::vector<std::string> unlinked_files_open(pid_t pid, const std::string& dir) {
    std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
    std::vector<std::string> found;
    DIR* d = opendir(fds.c_str());
    if (d == nullptr) return found;
    while (dirent* e = readdir(d)) {
        char target[4096];
        ssize_t n = readlink((fds + e->d_name).c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        std::string name(target, static_cast<size_t>(n));
        // The link must name dir, then /jorp-, and carry the kernel's (deleted) mark for an
        // unlinked file.
        if (name.rfind(dir + "/jorp-", 0) == 0 && name.find("(deleted)") != std::string::npos)
            found.push_back(fds + e->d_name);
    }
    closedir(d);
    return found;
}

long long process_input_bytes(pid_t pid, const std::string& dir) {
    long long bytes = process_read_bytes(pid);
    for (const std::string& link : unlinked_files_open(pid, dir)) {
        struct stat st;
        // stat follows the /proc fd link to the open file, so the size of a file with no name is
        // still found.
        if (stat(link.c_str(), &st) == 0) bytes += st.st_size;
    }
    return bytes;
}
