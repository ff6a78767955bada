// Runs build/run/feldwerk-demo as a user would, headless, with a key script, and hands
// back what it left: exit code, standard error, the trace and the snapshot.
//
// On POSIX the program starts through posix_spawn; on Windows (the tests under Wine)
// through CreateProcessW, with the environment as a block of wide strings.
#pragma once

#include <fcntl.h>
#include <png.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
extern char** environ;
#endif

// The demo program's file name in the run folder.
#ifdef _WIN32
#define FELDWERK_DEMO_FILE "feldwerk-demo.exe"
#else
#define FELDWERK_DEMO_FILE "feldwerk-demo"
#endif

namespace feldwerk::e2e {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // 3 bytes per pixel
  bool operator==(const Picture&) const = default;
};

inline bool ReadPng(const std::string& path, Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr);
  png_image_free(&image);
  return ok;
}

inline bool WritePng(const std::string& path, const Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr);
}

struct ProgramRun {
  int exitCode = -1;
  std::string errors;              // standard error
  std::vector<std::string> trace;  // one entry per trace line
  Picture snapshot;                // empty when none was written
  bool hasSnapshot = false;

  // The texts of every OutText call, in order.
  std::vector<std::string> outTexts() const {
    std::vector<std::string> texts;
    for (const std::string& line : trace)
      if (line.rfind("OutText \"", 0) == 0) texts.push_back(line.substr(9, line.size() - 10));
    return texts;
  }
  // The text painted right after the first OutText of label, counted after it (1: the next).
  std::string textAfter(const std::string& label, int n = 1) const {
    const std::vector<std::string> texts = outTexts();
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (texts[i] == label && i + n < texts.size()) return texts[i + n];
    return "<" + label + " not painted>";
  }
  int count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : trace) n += l == line;
    return n;
  }
};

// A Windows path as the program's messages show it: in double quotes, its backslashes
// single (they are the separator), a quote escaped. The tests' paths hold nothing else that
// the messages escape.
inline std::string QuotedWindowsPath(const std::string& path) {
  std::string text = "\"";
  for (char c : path) {
    if (c == '"') text += '\\';
    text += c;
  }
  return text + "\"";
}

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

#ifdef _WIN32
// Runs program in dir with env (NAME=value entries) as its whole environment, standard
// input from NUL and standard error into errorPath; the exit code, or -1 when it could not
// start.
inline int RunProgram(const std::filesystem::path& program, const std::filesystem::path& dir,
                      const std::vector<std::string>& env, const std::filesystem::path& errorPath) {
  auto widen = [](const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return wide;
  };
  std::wstring block;
  for (const std::string& e : env) block += widen(e) + L'\0';
  block += L'\0';
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
  HANDLE errors = CreateFileW(errorPath.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = errors;
  std::wstring commandLine = L"\"" + program.wstring() + L"\"";
  PROCESS_INFORMATION process{};
  int exitCode = -1;
  if (CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                     CREATE_UNICODE_ENVIRONMENT, block.data(), dir.wstring().c_str(), &startup,
                     &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(input);
  CloseHandle(errors);
  return exitCode;
}
#endif

// Runs the program in dir (default: the run folder) with the given settings added to the
// environment (FELDWERK_DISPLAY=headless unless given).
inline ProgramRun RunDemo(std::map<std::string, std::string> settings,
                          const std::filesystem::path& program = FELDWERK_RUN_DIR
                          "/" FELDWERK_DEMO_FILE,
                          const std::filesystem::path& dir = FELDWERK_RUN_DIR) {
  namespace fs = std::filesystem;
  static int serial = 0;
  const fs::path scratch =
      fs::temp_directory_path() /
      ("feldwerk-demo-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
  fs::create_directories(scratch);
  const fs::path tracePath = scratch / "trace.txt";
  const fs::path snapshotPath = scratch / "screen.png";
  const fs::path errorPath = scratch / "stderr.txt";
  settings.try_emplace("FELDWERK_DISPLAY", "headless");
  settings.try_emplace("FELDWERK_TRACE", tracePath.string());
  settings.try_emplace("FELDWERK_SNAPSHOT", snapshotPath.string());

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("FELDWERK_", 0) != 0) env.emplace_back(*e);
  for (const auto& [k, v] : settings) env.push_back(k + "=" + v);
  ProgramRun run;
#ifdef _WIN32
  run.exitCode = RunProgram(program, dir, env, errorPath);
#else
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::string programName = program.string();
  char* argv[] = {programName.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, programName.c_str(), &actions, nullptr, argv, envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
#endif

  run.errors = slurp(errorPath);
  std::istringstream lines(slurp(tracePath));
  for (std::string line; std::getline(lines, line);) run.trace.push_back(line);
  run.hasSnapshot = fs::exists(snapshotPath) && ReadPng(snapshotPath.string(), run.snapshot);
  fs::remove_all(scratch);
  return run;
}

}  // namespace feldwerk::e2e
