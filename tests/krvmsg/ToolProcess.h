// Runs the built krvmsg as a process, its output caught in files of a scratch folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace krv::test {

struct Result {
    int status;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::filesystem::path& path);

// Runs krvmsg with args, started by launcher when one is given (a program and its arguments,
// such as valgrind); standard output and error go through files in scratch.
Result RunKrvmsg(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                 const std::vector<std::string>& launcher = {});

}  // namespace krv::test
