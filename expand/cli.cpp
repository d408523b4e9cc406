/*
 * Carries one command line from arguments to exit status: the options are parsed, the whole input
 * is read into memory, lexed, expanded, and printed as tokens or as source. Parsing and reading
 * return either their result or an error, and run alone writes to the console, ending early with
 * kUnusable when a stage cannot go on. A macro that fails does not end the run; it adds a
 * diagnostic and changes the final status.
 */
#include "cli.hpp"

#include <cerrno>
#include <cstdio>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>
#include <variant>
#include <vector>

#include "expander.hpp"
#include "file_lexer/file_lexer.hpp"
#include "host/registry.hpp"
#include "model/errors.hpp"
#include "printer.hpp"

#ifdef _WIN32
#include <share.h>

#include <filesystem>
#endif

namespace talvex::tools {
namespace {

// Stands in for the file name in diagnostics, so an error in piped input starts with `<stdin>:`
// and its position.
constexpr std::string_view kStdinName = "<stdin>";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Options {
  std::optional<std::string> file;  // `-` is standard input
  std::optional<std::string> macro;
  bool tokens = false;
  bool no_format = false;
  bool help = false;
  bool version = false;
};

struct UsageError {
  std::string message;
};

std::string macro_names() {
  std::string names;
  for (const MacroEntry& entry : macro_registry()) {
    if (!names.empty()) names += ", ";
    names += entry.name;
  }
  return names;
}

std::string usage() {
  return concat("Usage: ", kToolName,
                " [OPTIONS] FILE\n"
                "\n"
                "Prints FILE, or standard input when FILE is `-`, with every use of the\n"
                "talvex_proc_macros macros expanded as the compiler expands it: a derive's\n"
                "output follows its item, the attribute macro's output replaces its item.\n"
                "\n"
                "Options:\n"
                "      --macro NAME  take the whole input as the item of macro NAME and print\n"
                "                    only that macro's output\n"
                "      --tokens      print the output tokens one per line (kind, text, spacing,\n"
                "                    origin of the span) instead of source text\n"
                "      --no-format   print with the built-in layout even when rustfmt is on PATH\n"
                "  -h, --help        print this help\n"
                "  -V, --version     print the version\n"
                "\n"
                "Macros: ",
                macro_names(),
                "\n"
                "\n"
                "Exit status: 0 when every macro expanded; 1 when a macro failed (its item is\n"
                "left unexpanded and the rest is still printed); 2 for bad arguments and for\n"
                "input that cannot be read or lexed.\n");
}

// Stops at the first error, even after `--help`: `--help --bogus` is reported as an unknown
// option. A second input file is an error, while a repeated `--macro` replaces the earlier name.
std::variant<Options, UsageError> parse_args(std::span<const std::string_view> args) {
  Options options;
  bool only_files = false;
  const auto add_file = [&](std::string_view file) -> std::optional<UsageError> {
    if (options.file) return UsageError{concat("more than one input file: `", *options.file, "` and `", file, "`")};
    options.file = std::string(file);
    return std::nullopt;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    std::optional<UsageError> error;
    // A lone `-` needs its own test because it also starts with a dash. After `--` everything is a
    // file name, so `-- --tokens` names a file called `--tokens`; `-- -` still means standard
    // input, since read_input compares the name itself.
    if (only_files || arg == "-" || !arg.starts_with("-")) {
      error = add_file(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version" || arg == "-V") {
      options.version = true;
    } else if (arg == "--tokens") {
      options.tokens = true;
    } else if (arg == "--no-format") {
      options.no_format = true;
    } else if (arg == "--macro") {
      if (i + 1 == args.size()) return UsageError{"`--macro` needs the name of a macro"};
      // Advancing i consumes the name, so the loop does not take it for an input file. A name that
      // starts with a dash is accepted here and left for run to look up.
      options.macro = std::string(args[++i]);
    } else if (arg.starts_with("--macro=")) {
      // The prefix is 8 characters long, so `--macro=Foo` yields `Foo`. With nothing after the
      // sign the option is still set, to an empty name.
      options.macro = std::string(arg.substr(8));
    } else {
      error = UsageError{concat("unknown option `", arg, "`")};
    }
    if (error) return *error;
  }
  // Tested after the loop because a file may follow any option. Only help and version may leave
  // the file unset, so run must handle both before it dereferences options.file.
  if (!options.file && !options.help && !options.version)
    return UsageError{"no input file (use `-` for standard input)"};
  return options;
}

struct Input {
  std::string name;
  std::string text;
};

// unique_ptr skips its deleter for a null pointer, so a failed open never reaches fclose.
struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// C files rather than streams: they tell a read that failed (a directory, on
// Linux) from the end of a file, and need no <filesystem>, which macOS has
// only from 10.15. On Windows the arguments are UTF-8 (see
// talvex_expand_main.h), which a narrow file name would read in the system's
// code page. _wfsopen, not _wfopen, which MSVC deprecates, nor _wfopen_s,
// which would keep other programs from opening the file meanwhile.
File open_for_reading(const std::string& file) {
#ifdef _WIN32
  const std::filesystem::path path(std::u8string(file.begin(), file.end()));
  return File(_wfsopen(path.c_str(), L"rb", _SH_DENYNO));
#else
  return File(std::fopen(file.c_str(), "rb"));
#endif
}

// Call this straight after the failure, before another library call can change errno. EIO is used
// when errno is still 0, which would otherwise give a message for no error.
std::string read_error(const std::string& file) {
  return concat("cannot read `", file, "`: ", std::generic_category().message(errno != 0 ? errno : EIO));
}

std::variant<Input, std::string> read_input(const std::string& file, std::istream& stdin_stream) {
  std::string text;
  char buffer[65536];
  if (file == "-") {
    // The last block is usually short: read then fails, yet gcount is positive and the bytes must
    // be kept. For 70000 bytes the reads give 65536, then 4464, then 0, which ends the loop.
    while (stdin_stream.read(buffer, sizeof buffer) || stdin_stream.gcount() > 0) {
      text.append(buffer, static_cast<std::size_t>(stdin_stream.gcount()));
    }
    // Reaching the end sets the fail bit too, so only bad() tells a real read error from normal
    // completion.
    if (stdin_stream.bad()) return std::string("cannot read standard input");
    return Input{std::string(kStdinName), std::move(text)};
  }
  // Clears any value left by earlier calls, so read_error cannot report an unrelated cause.
  errno = 0;
  const File stream = open_for_reading(file);
  if (!stream) return read_error(file);
  while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, stream.get())) text.append(buffer, read);
  // fread returns 0 both at the end and on an error. On an error the text read so far is dropped
  // rather than expanded as if complete.
  if (std::ferror(stream.get()) != 0) return read_error(file);
  return Input{file, std::move(text)};
}

void report(std::ostream& err, std::string_view file, SourceLocation at, std::string_view message) {
  err << file << ':' << at.line << ':' << at.column << ": error: " << message << '\n';
}

int fail_usage(const Console& console, std::string_view message) {
  console.err << kToolName << ": error: " << message << "\nTry `" << kToolName << " --help` for more information.\n";
  return kUnusable;
}

}  // namespace

int run(std::span<const std::string_view> args, const Console& console, Formatter format) {
  std::variant<Options, UsageError> parsed = parse_args(args);
  if (const auto* error = std::get_if<UsageError>(&parsed)) return fail_usage(console, error->message);
  const Options& options = *std::get_if<Options>(&parsed);
  if (options.help) {
    console.out << usage();
    return kSuccess;
  }
  if (options.version) {
    console.out << kToolName << ' ' << kVersion << '\n';
    return kSuccess;
  }

  const MacroEntry* entry = nullptr;
  if (options.macro) {
    // Looked up before the input is read, so a mistyped name fails at once instead of waiting on
    // standard input.
    entry = find_macro(*options.macro);
    if (entry == nullptr) {
      console.err << kToolName << ": error: unknown macro `" << *options.macro << "`; the macros are " << macro_names()
                  << '\n';
      return kUnusable;
    }
  }

  std::variant<Input, std::string> read = read_input(*options.file, console.in);
  if (const auto* error = std::get_if<std::string>(&read)) {
    console.err << kToolName << ": error: " << *error << '\n';
    return kUnusable;
  }
  // text is a view into this string, so input has to stay alive and unchanged while text is in
  // use.
  Input& input = *std::get_if<Input>(&read);
  std::string_view text = input.text;
  // Like the compiler, ignore a byte order mark.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

  const LexedSource lexed = lex(text);
  if (lexed.error) {
    report(console.err, input.name, lexed.error->at, lexed.error->message);
    return kUnusable;
  }
  const Expanded expanded = entry != nullptr ? expand_item(*entry, lexed) : expand_file(lexed);
  for (const Diagnostic& diagnostic : expanded.errors)
    report(console.err, input.name, diagnostic.at, diagnostic.message);

  if (options.tokens) {
    console.out << print_token_list(expanded.tokens, lexed.locations);
  } else {
    std::string source = print_source(expanded.tokens);
    // Formatting is optional: a null formatter or empty source skips it, and a status other than
    // Done keeps the built-in layout. Only Failed prints a note.
    if (!options.no_format && format != nullptr && !source.empty()) {
      Formatted formatted = format(source);
      if (formatted.status == Formatted::Status::Done) {
        source = std::move(formatted.text);
      } else if (formatted.status == Formatted::Status::Failed) {
        console.err << kToolName << ": note: rustfmt could not format the output; printed without it\n";
      }
    }
    console.out << source;
  }
  console.out.flush();
  // Only macro errors count here; a formatter failure still returns kSuccess.
  return expanded.errors.empty() ? kSuccess : kMacroFailed;
}

}  // namespace talvex::tools
