/*
 * Checks the byte format that carries token streams into the engine and back out. Input is tested
 * with write_input and read_input, as a round trip and against exact bytes; output goes through
 * write_output into a buffer sized by output_size_bound. The expected bytes come from Records, a
 * small encoder written without the wire functions, so a mistake that writer and reader share
 * would still show. The last two tests give read_input damaged and random buffers, which must end
 * in an error or in a well-formed stream.
 */
#include "model/wire.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "host/talvex_wire.h"
#include "model/errors.hpp"
#include "support.hpp"

namespace talvex::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Views the characters as bytes without copying, so the string must outlive the span. A temporary
// will do only within the same full expression.
std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Records written by hand: the host's input records, and the output's
// literals, groups and copies, which carry more.
struct Records {
  // The bytes written so far, zero bytes included. Methods append to it and return the object, so
  // a whole buffer can be one chained expression.
  std::string b;
  // Tag, flags, then the text with its length. Nothing is checked here, so the error cases can
  // write names and flags that the reader must refuse.
  Records& ident(std::string_view text, std::uint8_t flags = 0) {
    b += char(TALVEX_TAG_IDENT);
    b += char(flags);
    return len(text);
  }
  Records& punct(char ch, std::uint8_t spacing = TALVEX_SPACING_ALONE) {
    b += char(TALVEX_TAG_PUNCT);
    b += ch;
    b += char(spacing);
    return *this;
  }
  // An input literal is its source spelling, quotes and escapes included, with no form byte. The
  // output record puts a form byte before the text instead, and a string's text then goes without
  // quotes.
  Records& literal(std::string_view text) {
    b += char(TALVEX_TAG_LITERAL);
    return len(text);
  }
  Records& open(std::uint8_t delimiter) {
    b += char(TALVEX_TAG_OPEN);
    b += char(delimiter);
    return *this;
  }
  Records& close() {
    b += char(TALVEX_TAG_CLOSE);
    return *this;
  }
  Records& output_literal(std::uint8_t form, std::string_view text) {
    b += char(TALVEX_TAG_LITERAL);
    b += char(form);
    return len(text);
  }
  // An opening record as in the input, followed by the four bytes of the handle for the group's
  // span.
  Records& output_open(std::uint8_t delimiter, std::uint32_t handle) {
    open(delimiter);
    return u32(handle);
  }
  // Stands for an input token by its handle; the handle of an opening delimiter stands for the
  // whole group.
  Records& copied(std::uint32_t handle) {
    b += char(TALVEX_TAG_COPIED);
    return u32(handle);
  }
  // Appends bytes as they are, for records that are cut off or have an unknown tag.
  Records& raw(std::string_view bytes) {
    b += bytes;
    return *this;
  }
  // Writes the lowest byte first: 258 becomes 02 01 00 00. The cast to char keeps only the low
  // eight bits of each shifted value.
  Records& u32(std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b += char(v >> (8 * k));
    return *this;
  }
  // The length counts bytes, not characters, so a two-byte letter counts as 2.
  Records& len(std::string_view text) {
    u32(static_cast<std::uint32_t>(text.size()));
    b += text;
    return *this;
  }
};

// Returns the reader's error message, or an empty string when the buffer decodes.
std::string decode_error(std::string_view buffer) {
  auto decoded = wire::read_input(bytes_of(buffer));
  const auto* error = std::get_if<wire::InputError>(&decoded);
  return error == nullptr ? std::string() : error->message;
}

TEST(Wire, InputRoundTrip) {
  const TokenStream source = tokens_of(
      "/// doc\n#[a(b)] pub struct r#S<'a, T: ?Sized> { x: &'a [T; 3], y: ::std::vec::Vec<u8> } "
      "{ } () [] 'c' b\"x\" r#\"raw\"# 1.5e3f32 \xC3\xA9 => ...");
  const std::string buffer = wire::write_input(source);
  auto decoded = wire::read_input(bytes_of(buffer));
  ASSERT_TRUE(std::holds_alternative<TokenStream>(decoded)) << std::get<wire::InputError>(decoded).message;
  const TokenStream& back = std::get<TokenStream>(decoded);
  ASSERT_EQ(back.size(), source.size());
  // Handles come from the reader and start at 0, so they are checked by counting along and not
  // against the source's spans. For `( x ) y` they are 0, 1, 0, 2; the stack holds the groups
  // still open, innermost last.
  std::uint32_t handle = 0;
  std::vector<std::uint32_t> open_handles;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const Token& a = source[i];
    const Token& b = back[i];
    EXPECT_EQ(a.kind, b.kind) << i;
    EXPECT_EQ(source.text(a), back.text(b)) << i;
    EXPECT_EQ(a.extent, b.extent) << i;
    if (a.kind == TokenKind::Punct) {
      EXPECT_EQ(a.spacing, b.spacing) << i;
    }
    if (a.kind == TokenKind::Open || a.kind == TokenKind::Close) {
      EXPECT_EQ(a.delimiter, b.delimiter) << i;
    }
    // Every token but a Close gets the next handle; a Close shares its Open's.
    if (b.kind == TokenKind::Close) {
      EXPECT_EQ(b.span.handle, open_handles.back()) << i;
      open_handles.pop_back();
    } else {
      EXPECT_EQ(b.span.handle, handle++) << i;
      if (b.kind == TokenKind::Open) open_handles.push_back(b.span.handle);
    }
  }
  EXPECT_EQ(to_string(back), to_string(source));
}

// Input literals carry no form, so the writer has to spell them out: the text a"b gets its quotes
// and a backslash, and 2 with the usize form becomes 2usize. A raw identifier keeps `r#` in its
// text and has the flag set as well.
TEST(Wire, InputEncodingOfEachRecord) {
  TokenStream s;
  s.push_ident("r#type");
  s.push_punct(':', Spacing::Joint);
  s.push_literal("a\"b", LiteralForm::String);
  s.push_literal("2", LiteralForm::UsizeSuffixed);
  const std::size_t group = s.open_group(Delimiter::Brace);
  s.close_group(group);
  const std::string expected = Records{}
                                   .ident("r#type", TALVEX_FLAG_RAW)
                                   .punct(':', TALVEX_SPACING_JOINT)
                                   .literal("\"a\\\"b\"")
                                   .literal("2usize")
                                   .open(TALVEX_DELIMITER_BRACE)
                                   .close()
                                   .b;
  EXPECT_EQ(wire::write_input(s), expected);
}

// Tokens taken from the input are written as a handle alone, tokens made by the macro in full. The
// input is decoded from bytes here because reading is what gives its tokens their handles.
TEST(Wire, OutputNamesCopiedTokensByHandle) {
  const TokenStream input = std::get<TokenStream>(wire::read_input(bytes_of(
      Records{}.ident("S").open(TALVEX_DELIMITER_PARENTHESIS).ident("x").punct(',').close().b)));  // handles: S 0, ( 1,
                                                                                                   // x 2, `,` 3
  TokenStream out;
  out.push_ident("impl");
  out.append(TokenRange{&input, 0, 1});  // S, copied
  out.push_ident("r#match");
  out.push_ident("r");  // a one-letter name before a `#`: no raw identifier
  out.push_punct('#');
  out.push_punct('=', Spacing::Joint);
  out.push_punct('>');
  out.push_literal("q\"", LiteralForm::String);
  out.push_literal("3", LiteralForm::UsizeSuffixed);
  out.push_literal("0", LiteralForm::UsizeUnsuffixed);
  out.push_literal("1.5f32");
  const std::size_t g = out.open_group(Delimiter::Bracket);
  // Tokens 1 up to but not including 5 are `(`, x, `,` and `)`, a complete group, so the one
  // record with handle 1 replaces four tokens.
  out.append(TokenRange{&input, 1, 5});  // the whole input group: one record
  out.close_group(g);
  // write_output gets a pointer and no capacity, so the buffer must have the full bound before the
  // call. The bound may be larger than what is written, hence the resize to the returned size
  // afterwards.
  std::string encoded(wire::output_size_bound(out), '\0');
  const std::size_t size = wire::write_output(out, reinterpret_cast<std::uint8_t*>(encoded.data()));
  // Must come before the resize, which would quietly pad the string if more had been reported than
  // the buffer holds.
  ASSERT_LE(size, encoded.size());
  encoded.resize(size);

  // The bracket group is new, so it is written with open and close records and the call-site
  // handle, with the copied group as a single record inside.
  const std::string expected = Records{}
                                   .ident("impl")
                                   .copied(0)
                                   .ident("match", TALVEX_FLAG_RAW)  // the raw flag, the name without `r#`
                                   .ident("r")
                                   .punct('#')
                                   .punct('=', TALVEX_SPACING_JOINT)
                                   .punct('>')
                                   .output_literal(TALVEX_FORM_STRING, "q\"")
                                   .output_literal(TALVEX_FORM_USIZE_SUFFIXED, "3")
                                   .output_literal(TALVEX_FORM_USIZE_UNSUFFIXED, "0")
                                   .output_literal(TALVEX_FORM_SOURCE, "1.5f32")
                                   .output_open(TALVEX_DELIMITER_BRACKET, TALVEX_CALL_SITE)
                                   .copied(1)
                                   .close()
                                   .b;
  EXPECT_EQ(encoded, expected);
  // A stream without tokens needs no bytes, not even a header.
  EXPECT_EQ(wire::output_size_bound(TokenStream()), 0u);
}

TEST(Wire, MalformedBuffersAreErrorsNotCrashes) {
  struct Case {
    std::string_view name;
    std::string buffer;
    std::string_view error;
  };
  // Strings with zero bytes are built with an explicit length, because the plain constructor would
  // stop at the first zero. "ab" is a literal of its own, since its letters would otherwise be
  // read as more digits of the hex escape before it. The length FF FF FF FF must be refused as
  // longer than the buffer and not wrap around.
  const Case cases[] = {
      {"unknown tag", Records{}.raw("\x09").b, "unknown record"},
      {"output record in input", Records{}.copied(0).b, "unknown record"},
      {"close without open", Records{}.ident("a").close().b, "unbalanced group"},
      {"unclosed group", Records{}.open(TALVEX_DELIMITER_PARENTHESIS).open(TALVEX_DELIMITER_BRACE).close().b,
       "unclosed group"},
      {"truncated flags", Records{}.raw(std::string("\x00", 1)).b, "truncated identifier"},
      {"truncated length", Records{}.raw(std::string("\x00\x00\x01\x00", 4)).b, "truncated identifier"},
      {"text past the end",
       Records{}
           .raw(std::string("\x00\x00\x05\x00\x00\x00"
                            "ab",
                            8))
           .b,
       "truncated identifier"},
      {"huge length", Records{}.raw(std::string("\x02\xFF\xFF\xFF\xFF", 5)).b, "truncated literal"},
      {"truncated punct", Records{}.raw("\x01+").b, "truncated punctuation"},
      {"truncated group", Records{}.raw("\x03").b, "invalid group"},
      {"unknown delimiter", Records{}.open(4).close().b, "invalid group"},
      {"letter as punct", Records{}.punct('a').b, "invalid punctuation"},
      {"nul as punct", Records{}.punct('\0').b, "invalid punctuation"},
      {"unknown spacing", Records{}.punct('+', 2).b, "invalid punctuation"},
      {"empty ident", Records{}.ident("").b, "invalid identifier"},
      {"ident with space", Records{}.ident("a b").b, "invalid identifier"},
      {"ident of digits", Records{}.ident("12").b, "invalid identifier"},
      {"raw underscore", Records{}.ident("r#_", TALVEX_FLAG_RAW).b, "invalid identifier"},
      {"unknown ident flags", Records{}.ident("a", 2).b, "invalid identifier"},
      {"raw flag on a plain name", Records{}.ident("a", TALVEX_FLAG_RAW).b, "invalid identifier"},
      {"raw name without flag", Records{}.ident("r#a", 0).b, "invalid identifier"},
      {"invalid UTF-8 ident", Records{}.ident("a\xFF").b, "invalid identifier"},
      {"overlong UTF-8 ident", Records{}.ident("\xC0\xAF").b, "invalid identifier"},
      {"surrogate in literal", Records{}.literal("\"\xED\xA0\x80\"").b, "invalid literal"},
      {"truncated UTF-8 literal", Records{}.literal("\"\xE2\x82").b, "invalid literal"},
      {"empty literal", Records{}.literal("").b, "invalid literal"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_error(c.buffer), concat("malformed token buffer: ", c.error)) << c.name;
  }
  // An empty buffer is valid input and gives no error.
  EXPECT_EQ(decode_error(""), "");
}

TEST(Wire, EveryPrefixAndRandomBytesDecodeOrFail) {
  const std::string valid = wire::write_input(tokens_of("#[a(b)] struct S<'a> { x: [u8; 2], y: \"s\" }"));
  // Cuts the buffer at each length short of the whole. The result is dropped on purpose: a cut
  // between two records outside a group may still decode, so the test only asks that the reader
  // returns.
  for (std::size_t n = 0; n < valid.size(); ++n) (void)wire::read_input(bytes_of(std::string_view(valid).substr(0, n)));
  // A fixed linear congruential sequence: the same bytes on every run.
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  auto next = [&] {
    // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform. The
    // top byte is used because the low bits of such a generator repeat after short periods.
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint8_t>(state >> 56);
  };
  for (int round = 0; round < 2000; ++round) {
    std::string buffer = valid;
    // Overwrites one to four bytes, so round 6 changes up to three. The new values lie between 0
    // and 7, which often makes them a plausible tag, flag, delimiter or small length and takes the
    // reader past its first checks.
    for (int k = 0; k < 1 + round % 4; ++k) buffer[next() % buffer.size()] = static_cast<char>(next() % 8);
    // Up to 63 bytes of pure noise, possibly none, as a second buffer beside the damaged one.
    std::string noise(next() % 64, '\0');
    for (char& ch : noise) ch = static_cast<char>(next());
    for (const std::string& b : {buffer, noise}) {
      auto decoded = wire::read_input(bytes_of(b));
      // Errors are fine here and are not looked at. When a buffer does decode, no step to the next
      // index may lead past the end of the stream, and printing it must work too.
      if (const auto* tokens = std::get_if<TokenStream>(&decoded)) {
        // What decodes is a well-formed stream.
        for (std::size_t i = 0; i < tokens->size(); ++i) ASSERT_LE(next_index(*tokens, i), tokens->size());
        (void)to_string(*tokens);
      }
    }
  }
}

}  // namespace
}  // namespace talvex::testing
