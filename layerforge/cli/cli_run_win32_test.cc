// layerforge-cli.exe run from a folder whose name the ANSI code page cannot
// express, without ORVO_HOME: the home folder is its short path, so the
// settings and marks are kept there; a kept file converts once over three
// runs (also where its archive attribute sticks, as always under Wine); a file
// named outside the code page is converted or told of, once.
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int Count(const std::string& text, const std::string& a, const std::string& b) {
  int n = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) ++n;
  }
  return n;
}

// Runs exe with the arguments, standard output into out; the exit code, or -1.
int RunProgram(const fs::path& exe, const std::wstring& args, const fs::path& out) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE file = CreateFileW(out.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = file;
  startup.hStdError = file;
  std::wstring line = L"\"" + exe.wstring() + L"\" " + args;
  PROCESS_INFORMATION info = {};
  BOOL started = CreateProcessW(exe.wstring().c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                nullptr, exe.parent_path().wstring().c_str(), &startup, &info);
  CloseHandle(file);
  if (!started) return -1;
  DWORD code = 1;
  if (WaitForSingleObject(info.hProcess, 120000) != WAIT_OBJECT_0) {
    TerminateProcess(info.hProcess, 99);
    WaitForSingleObject(info.hProcess, 10000);
  }
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return static_cast<int>(code);
}

TEST(CliRunWin32, ProgramFolderOutsideTheCodePageKeepsSettingsAndMarks) {
  const char* build = std::getenv("ORVO_TEST_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  fs::path bin = fs::path(build) / "bin";
  ASSERT_TRUE(fs::exists(bin / "layerforge-cli.exe"));
  fs::path root = fs::path(::testing::TempDir()) / "cli_win32";
  fs::remove_all(root);
  fs::path app = root / L"\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b";
  fs::path in = root / "in", out = root / "out";
  fs::create_directories(app);
  fs::create_directories(in);
  fs::create_directories(out);
  fs::copy_file(bin / "layerforge-cli.exe", app / "layerforge-cli.exe");
  fs::copy_file(bin / "Vendle2.Dll", app / "Vendle2.Dll");
  fs::path sample = fs::path(SAMPLES) / "tone-stereo-44k.wav";
  fs::copy_file(sample, in / "jingle.wav");
  fs::copy_file(sample, in / L"\u0141\u00f3d\u017a.wav");
  SetEnvironmentVariableW(L"ORVO_HOME", nullptr);

  std::wstring args = L"--in \"" + in.wstring() + L"\" --out \"" + out.wstring() +
                      L"\" --keep --extension mp2 --save --once";
  std::string log;
  for (int run = 0; run < 3; ++run) {
    fs::path stdoutFile = root / ("run" + std::to_string(run) + ".txt");
    EXPECT_EQ(0, RunProgram(app / "layerforge-cli.exe", args, stdoutFile)) << ReadText(stdoutFile);
    log += ReadText(stdoutFile);
  }
  EXPECT_TRUE(fs::exists(app / "Layerforge.cnf")) << "settings not saved in the program's folder";
  EXPECT_EQ(1, Count(log, "jingle.wav -->", "encoded Ok")) << log;
  EXPECT_TRUE(fs::exists(out / "jingle.mp2"));
  // The file of the Polish name: converted through its short name, or told of.
  int converted = Count(log, ".WAV -->", "encoded Ok") + Count(log, ".wav -->", "encoded Ok") - 1;
  int told = Count(log, ".wav: ", "cannot be read under this code page");
  EXPECT_EQ(1, converted + told) << log;
  // Where the attribute stuck, the marks file in the program's folder holds
  // the marks, and each file was told of once.
  if (fs::exists(app / "Layerforge.marks")) {
    EXPECT_EQ(1 + converted, Count(log, ": The archive attribute cannot be cleared", "")) << log;
  }
  fs::remove_all(root);
}

}  // namespace
