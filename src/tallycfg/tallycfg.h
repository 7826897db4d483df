// tallycfg: writes and shows configuration files (LOGS.CNF) from the command
// line. Every failure is a one-line message and exit code 2; a file is only
// ever replaced whole.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/config_record.h"

namespace tallycfg {

inline constexpr int kBadInput = 2;

enum class Mode { write, show, share, help, version };

struct Options {
  Mode mode = Mode::write;
  std::string file;  // a host path, used as given (--share: the suite's directory)
  std::string shareGroup;
  std::vector<std::string> names, uses;
  bool passwordFromStdin = false;
  // Commands per use 1..6, as typed; set only for the uses given.
  std::array<std::optional<std::string>, records::kDesktopSlices> desktop;
};

// Fills options from argv[1..]; false with error set on bad input.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

// The first line of standard input, checked as a password.
bool readPassword(std::string& password, std::string& error);

// The record for the options; password empty when none is to be set.
records::ConfigRecord buildRecord(const Options& options, std::string_view password);

// FILE replaced by bytes only once they are all written beside it.
bool writeReplacing(const std::string& file, const uint8_t* bytes, size_t size, std::string& error);
bool readRecordFile(const std::string& file, records::ConfigRecordBytes& bytes, std::string& error);

// The suite in options.file shared by options.shareGroup, its journal
// started; what was done, line by line.
bool shareSuite(const Options& options, std::string& done, std::string& error);

std::string showRecord(const std::string& file, const records::ConfigRecord& record);
const char* usageText();
// Run without arguments where a suite is (the current directory, or the
// one tallycfg lies in): how to write that suite's LOGS.CNF, with an
// example to paste. Empty elsewhere.
std::string suiteHint();

// Text fit for a one-line message or a listing: bytes outside printable
// ASCII as \xNN.
std::string printable(std::string_view text);

}  // namespace tallycfg
