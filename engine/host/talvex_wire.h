/* What crosses the engine's C interface (talvex_engine.h) besides pointers
   and sizes: the table of the macros with their numbers, the statuses of an
   answer, and the records of the token buffers in both directions.

   These values are the one definition of that boundary. The Rust crate
   talvex_engine repeats each one under the same name less its TALVEX_
   prefix (talvex_engine::wire::TAG_IDENT, talvex_engine::Macro::EnumDisplay
   for TALVEX_MACRO_ENUM_DISPLAY), and the workspace's test crate
   tests/wire_constants compiles this header and fails when a value differs
   or a name is on one side only. Every value is given explicitly: none may
   follow from the order of a declaration.

   Token buffers
   =============

   A buffer is a run of records, one after the other, with nothing before,
   between or after them; an empty buffer holds no tokens. A record is a
   one-byte tag and the fields of that tag. A u8 field is one byte; a u32 is
   four bytes, least significant first; a text is a u32 count of bytes, then
   that many bytes of UTF-8, with no terminator.

   Tokens are written in order, depth first: a group is its open record, the
   records of its contents, and its close record. Below, each record is its
   tag (a TALVEX_TAG_ value, named without the prefix), its fields in order,
   and what they hold.

   Input, host to engine: the tokens the macro is given.

     TAG_IDENT    u8 flags, text       the identifier as written: a raw one
                                       keeps its "r#" and has flags
                                       TALVEX_FLAG_RAW, any other has 0
     TAG_PUNCT    u8 char, u8 spacing  char is one of the ASCII characters
                                       of TALVEX_PUNCTUATION_CHARS; spacing
                                       is a TALVEX_SPACING_ value
     TAG_LITERAL  text                 the literal's source text, non-empty
     TAG_OPEN     u8 delimiter         a TALVEX_DELIMITER_ value
     TAG_CLOSE    (no fields)          ends the innermost open group

   Each record but a close gives its token a span handle, its position among
   them: 0 for the first, then 1, 2 and so on. The output names an input
   token by that handle. `enum E {}` is, in bytes:

     00 00 04 00 00 00 65 6E 75 6D   ident "enum", handle 0
     00 00 01 00 00 00 45            ident "E", handle 1
     03 01                           open "{", handle 2
     04                              close "}"

   The engine rejects a buffer, with status TALVEX_STATUS_PANIC and a message
   beginning "internal error: malformed token buffer: ", when a record's tag
   is none of the five, a record is cut short, flags are other than 0 or
   TALVEX_FLAG_RAW or disagree with the text's "r#", the text is not an
   identifier, the character or spacing or delimiter is none of those
   listed, a literal is empty or not UTF-8, a close has no open group or a
   group is left open, the buffer holds TALVEX_CALL_SITE tokens or more, or
   it is 4 GiB or larger.

   Output, engine to host: the macro's expansion. A token copied from the
   input is written as its handle; any other is new, made at the call site.

     TAG_IDENT    u8 flags, text       a new identifier: with TALVEX_FLAG_RAW
                                       the text is its name WITHOUT "r#"
     TAG_PUNCT    u8 char, u8 spacing  as in the input
     TAG_LITERAL  u8 form, text        a new literal, the text read as the
                                       TALVEX_FORM_ value says
     TAG_OPEN     u8 delimiter,        a new group, whose span is that of the
                  u32 handle           input group `handle`, or the call
                                       site's for TALVEX_CALL_SITE (which is
                                       all this engine writes)
     TAG_CLOSE    (no fields)          ends the innermost open group
     TAG_COPIED   u32 handle           the input token `handle` as it came in;
                                       for a group, the whole group with its
                                       contents, and no close follows

   Its output for that input could begin with 00 00 04 00 00 00 69 6D 70 6C
   (a new "impl") and 05 01 00 00 00 (a copy of "E"). The host takes any
   other record, a handle the input lacks, or an open handle that names no
   group, as the engine's error. */
#ifndef TALVEX_WIRE_H
#define TALVEX_WIRE_H

/* The records' tags. */
enum {
  TALVEX_TAG_IDENT = 0,
  TALVEX_TAG_PUNCT = 1,
  TALVEX_TAG_LITERAL = 2,
  TALVEX_TAG_OPEN = 3,
  TALVEX_TAG_CLOSE = 4,
  TALVEX_TAG_COPIED = 5 /* output only */
};

/* An identifier's flags: 0, or this one. */
enum { TALVEX_FLAG_RAW = 1 };

/* How the text of an output literal is read. */
enum {
  TALVEX_FORM_STRING = 0,           /* the value of a string literal */
  TALVEX_FORM_USIZE_SUFFIXED = 1,   /* a usize in decimal digits: 7usize */
  TALVEX_FORM_USIZE_UNSUFFIXED = 2, /* a usize in decimal digits: 7 */
  TALVEX_FORM_SOURCE = 3            /* the literal's source text: 1.5f32 */
};

/* A group's delimiter. */
enum {
  TALVEX_DELIMITER_PARENTHESIS = 0,
  TALVEX_DELIMITER_BRACE = 1,
  TALVEX_DELIMITER_BRACKET = 2,
  TALVEX_DELIMITER_NONE = 3 /* an invisible group */
};

/* Whether a punctuation character is joined to the next. */
enum { TALVEX_SPACING_ALONE = 0, TALVEX_SPACING_JOINT = 1 };

/* The characters a punctuation record may hold, the compiler's own set. */
#define TALVEX_PUNCTUATION_CHARS "=<>!~+-*/%^&|@.,;:#$?'"

/* The values of the u32 fields and parameters below are unsigned defines,
   as C keeps enumerators to the range of int and C++ compilers may make
   them signed: compared with a uint32_t, in a template too, they are never
   a signed/unsigned mismatch. */

/* The span handle of the call site: no input token's. */
#define TALVEX_CALL_SITE 0xFFFFFFFFu

/* TalvexResult.status. */
#define TALVEX_STATUS_OK 0u            /* data holds the output token buffer */
#define TALVEX_STATUS_PANIC 1u         /* data holds the UTF-8 failure message */
#define TALVEX_STATUS_OUT_OF_MEMORY 2u /* data is null: there was no memory for the message */

/* The failure message of an invocation that ran out of memory, which the
   host reports for TALVEX_STATUS_OUT_OF_MEMORY. */
#define TALVEX_OUT_OF_MEMORY_MESSAGE "out of memory while expanding the macro"

/* The macros, one row each, in the order the crate publishes them:

     X(NAME, number, "name", kind, "helper")

   NAME is the macro's name in C, TALVEX_MACRO_NAME below, and in Rust, the
   variant of talvex_engine::wire::Macro of that name in camel case; number
   is talvex_engine_expand's macro_id for it; "name" is the name its users
   write; kind is derive or attribute; "helper" is the helper attribute a
   derive reads, or "" for none. The engine's registry and the macro
   numbers are made from this table; the Rust crates' Macro and entries and
   the lists of the macros elsewhere in the repository are checked against
   it. */
#define TALVEX_MACROS(X)                                               \
  X(ENUM_DISPLAY, 1u, "EnumDisplay", derive, "")                       \
  X(ENUM_FROM_STR, 2u, "EnumFromStr", derive, "")                      \
  X(ENUM_ALL, 3u, "EnumAll", derive, "")                               \
  X(CUSTOM_VALUE_ENUM, 4u, "CustomValueEnum", derive, "value_enum")    \
  X(CONFIG_DISPLAY, 5u, "ConfigDisplay", derive, "cfg_display")        \
  X(FAKE_ENCODE, 6u, "FakeEncode", derive, "")                         \
  X(FAKE_DECODE, 7u, "FakeDecode", derive, "")                         \
  X(PARTIAL_CLONE, 8u, "PartialClone", derive, "partial_clone")        \
  X(MATCH_EACH_VARIANT_MACRO, 9u, "MatchEachVariantMacro", derive, "") \
  X(DESERIALIZE_DEFAULT_ON_ERROR, 10u, "deserialize_default_on_error", attribute, "")

/* Each macro's number by its name, TALVEX_MACRO_ENUM_DISPLAY and so on:
   enumerators, unlike the u32 values above, as they are made from the
   table; none is negative, and each converts to a macro_id as it is. */
#define TALVEX_MACRO_NUMBER(NAME, number, name, kind, helper) TALVEX_MACRO_##NAME = number,
enum TalvexMacro { TALVEX_MACROS(TALVEX_MACRO_NUMBER) };
#undef TALVEX_MACRO_NUMBER

#endif
