// The picture module as the program meets it: this test links the reader
// that loads the JPEG, PNG and WebP decoders from wallturn-pictures.so, and
// runs copies of itself laid out as the program is (beside the module as in
// the build folder, in bin/ with the module in lib/wallturn/ as installed,
// or with no usable module), each reading a bitmap, then a JPEG, a PNG and
// a WebP, and saying what it had mapped before and after.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "support/bitmap_files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace wallturn::picture;

namespace {

const fs::path Corpus = WALLTURN_KINDS_CORPUS;
const fs::path BuiltModule = WALLTURN_PICTURE_MODULE;
constexpr char ModuleFile[] = "wallturn-pictures.so";
// What only the module brings: its libraries, and itself.
const std::vector<std::string> ModuleObjects = {"libjpeg.so", "libspng.so", "libwebp.so", "libwebpdemux.so",
                                                ModuleFile};

// The paths of the shared objects this process has mapped.
std::set<std::string> MappedPaths()
{
    std::set<std::string> paths;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const std::size_t slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) paths.insert(line.substr(slash));
    }
    return paths;
}

// Which of ModuleObjects are mapped, as one line ("-" for none).
std::string MappedModuleObjects()
{
    std::string line;
    for (const std::string& object : ModuleObjects)
        for (const std::string& path : MappedPaths())
            if (fs::path(path).filename().string().rfind(object, 0) == 0) {
                line += (line.empty() ? "" : " ") + object;
                break;
            }
    return line.empty() ? "-" : line;
}

// The child: reads each file with every kind shown, and tells.
int ReadAndTell(int count, char** files)
{
    std::cout << "before " << MappedModuleObjects() << "\n";
    for (int i = 0; i < count; ++i) {
        const Reading reading =
            Read(files[i], "/", [](Size own) { return std::optional(WholeAt(own)); }, AllKinds);
        std::cout << "read " << static_cast<int>(reading.verdict) << " " << reading.size.width << "x"
                  << reading.size.height << " " << MappedModuleObjects() << " | " << reading.problem << "\n";
    }
    return 0;
}

struct ChildReport {
    int exitCode = -1;
    std::string before;
    std::vector<std::string> reads; // "verdict WxH mapped | problem"
};

ChildReport RunCopy(const fs::path& program, const std::vector<fs::path>& files)
{
    std::string command = program.string() + " --read";
    for (const fs::path& file : files) command += " '" + file.string() + "'";
    ChildReport report;
    FILE* child = ::popen((command + " 2>&1").c_str(), "r");
    if (!child) return report;
    std::string output;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, child)) > 0;) output.append(buffer, got);
    const int status = ::pclose(child);
    report.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("before ", 0) == 0) report.before = line.substr(7);
        if (line.rfind("read ", 0) == 0) report.reads.push_back(line.substr(5));
    }
    return report;
}

// The start of a child's line for a file of `verdict` and `size`.
std::string Said(Verdict verdict, const char* size) { return std::to_string(static_cast<int>(verdict)) + " " + size; }

class PictureModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bitmap_ = folder_.Write("sea.bmp", wallturn::test::MakeBitmap());
        for (const char* name : {"cjpeg_444.jpg", "base.png", "cwebp_lossy.webp"})
            ASSERT_TRUE(fs::exists(Corpus / name)) << "the corpus lacks " << name;
    }

    // A copy of this test at `relative` in the folder, as a program.
    fs::path Program(const fs::path& relative) const
    {
        const fs::path program = folder_.Path() / relative;
        fs::create_directories(program.parent_path());
        fs::copy_file(fs::read_symlink("/proc/self/exe"), program);
        return program;
    }
    fs::path Module(const fs::path& relative, const fs::path& from = BuiltModule) const
    {
        const fs::path module = folder_.Path() / relative;
        fs::create_directories(module.parent_path());
        fs::copy_file(from, module);
        return module;
    }
    std::vector<fs::path> Files() const
    {
        return {bitmap_, Corpus / "cjpeg_444.jpg", Corpus / "base.png", Corpus / "cwebp_lossy.webp"};
    }

    wallturn::test::TempDir folder_;
    fs::path bitmap_;
};

TEST_F(PictureModuleTest, LoadsTheModuleWhenTheFirstJpegIsDecodedNotBefore)
{
    struct Layout {
        const char* name;
        const char* program;
        const char* module;
    };
    for (const Layout& layout : {Layout{"build folder", "build/test", "build/wallturn-pictures.so"},
                                 Layout{"installed", "usr/bin/test", "usr/lib/wallturn/wallturn-pictures.so"}}) {
        SCOPED_TRACE(layout.name);
        const fs::path program = Program(layout.program);
        Module(layout.module);
        const ChildReport report = RunCopy(program, Files());
        ASSERT_EQ(report.exitCode, 0);
        EXPECT_EQ(report.before, "-");
        ASSERT_EQ(report.reads.size(), 4u);
        // A bitmap needs no module; the JPEG brings it with all its libraries.
        const std::string all = "libjpeg.so libspng.so libwebp.so libwebpdemux.so wallturn-pictures.so";
        EXPECT_EQ(report.reads[0], "0 6x4 - | ");
        EXPECT_EQ(report.reads[1], "0 97x61 " + all + " | ");
        EXPECT_EQ(report.reads[2], "0 97x61 " + all + " | ");
        EXPECT_EQ(report.reads[3], "0 97x61 " + all + " | ");
        fs::remove_all(folder_.Path() / fs::path(layout.program).begin()->string());
    }
}

TEST_F(PictureModuleTest, WithoutAUsableModuleEachKindIsRefusedWithTheReasonAndBitmapsStillRead)
{
    std::string otherLibrary;
    for (const std::string& path : MappedPaths())
        if (fs::path(path).filename().string().rfind("libm.so", 0) == 0) otherLibrary = path;
    ASSERT_FALSE(otherLibrary.empty());
    struct Case {
        const char* name;
        std::string module; // what is put in the module's place, if anything
        std::string reason;
    };
    const fs::path notAModule = folder_.Write("not-a-module.so", "no shared object\n");
    for (const Case& entry :
         {Case{"missing", "", "wallturn-pictures.so is not installed (looked for "},
          Case{"not a shared object", notAModule.string(), "wallturn-pictures.so cannot be loaded: "},
          Case{"another library", otherLibrary, "wallturn-pictures.so lacks wallturn_picture_module_open_2"}}) {
        SCOPED_TRACE(entry.name);
        const fs::path program = Program("alone/test");
        if (!entry.module.empty()) Module("alone/wallturn-pictures.so", entry.module);
        const ChildReport report = RunCopy(program, Files());
        ASSERT_EQ(report.exitCode, 0);
        ASSERT_EQ(report.reads.size(), 4u);
        EXPECT_EQ(report.reads[0], "0 6x4 - | ");
        for (std::size_t i = 1; i < 4; ++i) {
            const std::string prefix = Said(Verdict::NotAPicture, "0x0") + " ";
            EXPECT_EQ(report.reads[i].rfind(prefix, 0), 0u) << report.reads[i];
            EXPECT_NE(report.reads[i].find("| picture module (JPEG, PNG and WebP): "), std::string::npos)
                << report.reads[i];
            EXPECT_NE(report.reads[i].find(entry.reason), std::string::npos) << report.reads[i];
        }
        fs::remove_all(folder_.Path() / "alone");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--read") return ReadAndTell(argc - 2, argv + 2);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
