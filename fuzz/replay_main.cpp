// Outside the fuzz build: every file of the folders (or the files) given is
// run once through the target, so the corpus and the fixtures of past
// crashes are checked by every compiler. Exit code 1 when nothing was run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

bool runFile(const fs::path& file) {
  // Named first, so that the input of a failed check is known.
  std::fprintf(stderr, "%s\n", file.c_str());
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  // A copy of its own, so that a read past the end is past an allocation.
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  LLVMFuzzerTestOneInput(data.empty() ? nullptr : data.data(), data.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    // Absolute, as a target may change the current directory.
    const fs::path given = fs::absolute(argv[i], ec);
    if (fs::is_directory(given, ec)) {
      for (const fs::directory_entry& e : fs::directory_iterator(given, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    } else {
      files.push_back(given);
    }
  }
  std::sort(files.begin(), files.end());
  size_t run = 0;
  for (const fs::path& file : files) {
    if (!runFile(file)) return 1;
    ++run;
  }
  std::printf("%zu inputs run\n", run);
  return run == 0 ? 1 : 0;
}
