#include "picture/posix/program_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace wallturn::picture {
namespace {

// The program's folder with a slash at its end, or empty with `problem` set.
std::string ProgramFolder(std::string& problem)
{
    std::vector<char> path(4096);
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
        problem = std::string("the program's own file cannot be found (/proc/self/exe: ")
                + (length < 0 ? std::strerror(errno) : "too long") + ")";
        return {};
    }
    std::string program(path.data(), static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/') + 1);
}

} // namespace

ProgramModule LoadProgramModule(const char* file, const char* entryName)
{
    ProgramModule result;
    const std::string folder = ProgramFolder(result.problem);
    if (folder.empty()) return result;
    // Beside the program in the build folder; where the install put it
    // otherwise (WALLTURN_MODULE_DIR: relative to the program's folder).
    const std::string places[] = {folder + file, folder + WALLTURN_MODULE_DIR "/" + file};
    for (const std::string& place : places) {
        if (::access(place.c_str(), F_OK) != 0) continue;
        // Its libraries stay out of the program's global symbol scope, and a
        // missing one is found now, not at the first call that needs it.
        void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* why = ::dlerror();
            result.problem = place + " cannot be loaded: " + (why ? why : "no reason given");
            return result;
        }
        result.entry = ::dlsym(module, entryName);
        if (!result.entry)
            result.problem = place + " lacks " + entryName + " (a module of another build of Wallturn)";
        return result;
    }
    result.problem = std::string(file) + " is not installed (looked for " + places[0] + " and " + places[1] + ")";
    return result;
}

} // namespace wallturn::picture
