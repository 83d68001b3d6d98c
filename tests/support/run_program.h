// Test helper: run a program with arguments, capture its standard output,
// standard error and exit status.
#ifndef VOXA_TESTS_RUN_PROGRAM_H
#define VOXA_TESTS_RUN_PROGRAM_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Runs a program in a forked child whose standard output and error go to two temporary files,
// waits for it, then reads both files back into a ProgramResult. With files instead of pipes the
// child cannot block on a full pipe while the parent is still waiting. A status of -1 means a
// temporary file could not be made and nothing was run.
struct ProgramResult {
    int status = -1; // exit status, or 128 + signal
    std::string out, err;
};

inline std::string slurp_and_remove(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::remove(path.c_str());
    return s.str();
}

// argv[0] is the program path unless argv0 is given.
inline ProgramResult run_program(const std::string& path, const std::vector<std::string>& args,
                                 const char* argv0 = nullptr) {
    char out_name[] = "/tmp/voxa_test_out_XXXXXX";
    char err_name[] = "/tmp/voxa_test_err_XXXXXX";
    const int out_fd = mkstemp(out_name);
    const int err_fd = mkstemp(err_name);
    ProgramResult result;
    if (out_fd < 0 || err_fd < 0) return result;
    std::vector<std::string> all{argv0 ? argv0 : path};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into the strings of all, which must stay unchanged until execv.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers inherited
        // from the parent.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(out_fd);
    close(err_fd);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = slurp_and_remove(out_name);
    result.err = slurp_and_remove(err_name);
    return result;
}

#endif
