/*
 * Checks how the option list inside an attribute such as `#[x(a, b)]` is read. `Attr` lexes and
 * parses a small struct to get a real attribute, and `parse_nested` then walks its arguments,
 * calling a handler with each option's path and the range of tokens still to come. The handler can
 * let the walk go on, stop it with an error or move the range forward. The tests check which
 * options the handler saw, the error message and the token the error points at.
 */
#include "model/nested.hpp"

#include <string>
#include <vector>

#include "model/item.hpp"
#include "support.hpp"

namespace talvex::testing {
namespace {

// The first attribute of `#[...] struct S;`, kept with its tokens.
struct Attr {
  // The EXPECT records a failed parse but does not stop the constructor; `decl` would then throw
  // from `std::get`.
  explicit Attr(std::string_view attribute)
      : tokens(tokens_of(concat(attribute, " struct S;"))), parsed(parse_item(tokens)) {
    EXPECT_TRUE(std::holds_alternative<ItemInput>(parsed)) << attribute;
  }
  // The reference points into `parsed`, so the `Attr` must outlive it. The tests therefore keep
  // each `Attr` in a named variable.
  const AttributeDecl& decl() const { return std::get<ItemInput>(parsed).attrs.at(0); }

  // Must stay declared before `parsed`: members are initialised in declaration order, and `parsed`
  // is built by parsing this stream.
  const TokenStream tokens;
  const ParseResult<ItemInput> parsed;
};

// Both fields can be filled at once, since options read before an error stay in the list.
struct Outcome {
  std::vector<std::string> options;  // every path the handler saw
  std::string error;                 // empty on success
};

Outcome read_options(const AttributeDecl& attr) {
  Outcome out;
  const std::optional<ParseError> error = parse_nested(attr, [&](const NestedOption& option, TokenRange&) {
    out.options.push_back(to_string(option.path));
    // An empty optional tells the parser to carry on with the next option.
    return std::optional<ParseError>();
  });
  if (error) out.error = error->messages.at(0);
  return out;
}

TEST(NestedOptions, AcceptedForms) {
  struct Case {
    std::string_view attribute;
    std::vector<std::string_view> options;
  };
  // All three bracket kinds are accepted, as are an empty list and one trailing comma. Keywords
  // and `_` count as names too.
  const Case cases[] = {
      {"#[x()]", {}},
      {"#[x(a)]", {"a"}},
      {"#[x(a,)]", {"a"}},
      {"#[x(a, b)]", {"a", "b"}},
      {"#[x(a, b,)]", {"a", "b"}},
      {"#[x[a, b]]", {"a", "b"}},
      {"#[x{a}]", {"a"}},
      {"#[x[]]", {}},
      {"#[x(::a::b, c::d, ::e)]", {"::a::b", "c::d", "::e"}},
      {"#[x(match, self, crate, r#type, _)]", {"match", "self", "crate", "r#type", "_"}},
  };
  for (const Case& c : cases) {
    const Attr attr(c.attribute);
    const Outcome got = read_options(attr.decl());
    EXPECT_EQ(got.error, "") << c.attribute;
    std::vector<std::string> expected;
    // Both sides must be in printed form: the table spells paths as in source, while the handler's
    // came from `to_string`.
    for (const std::string_view option : c.options) expected.push_back(canonical(option));
    EXPECT_EQ(got.options, expected) << c.attribute;
  }
}

TEST(NestedOptions, ErrorsAndTheOptionsReadBeforeThem) {
  struct Case {
    std::string_view attribute;
    std::string_view error;
    std::vector<std::string_view> options;
  };
  // The options column shows when the handler runs. In `a = 1` the path is complete, so `a` is
  // handed over before the missing comma is noticed; in `a::` the path itself fails and the
  // handler is never called.
  const Case cases[] = {
      {"#[value_enum]", "expected attribute arguments in parentheses: #[value_enum(...)]", {}},
      {"#[a::value_enum]", "expected attribute arguments in parentheses: #[a::value_enum(...)]", {}},
      {"#[::a::value_enum]", "expected attribute arguments in parentheses: #[::a::value_enum(...)]", {}},
      {"#[value_enum = 1]", "expected parentheses: #[value_enum(...)]", {}},
      {"#[::v = \"x\"]", "expected parentheses: #[::v(...)]", {}},
      {"#[x(skip, 3)]", "unexpected literal in nested attribute, expected ident", {"skip"}},
      {"#[x(\"skip\")]", "unexpected literal in nested attribute, expected ident", {}},
      {"#[x(skip,,)]", "unexpected token in nested attribute, expected ident", {"skip"}},
      {"#[x(,)]", "unexpected token in nested attribute, expected ident", {}},
      {"#[x((a))]", "unexpected token in nested attribute, expected ident", {}},
      {"#[x(a::)]", "expected nested attribute", {}},
      {"#[x(::)]", "expected nested attribute", {}},
      {"#[x(a::3)]", "unexpected literal in nested attribute, expected ident", {}},
      {"#[x(a::+)]", "unexpected token in nested attribute, expected ident", {}},
      {"#[x(a = 1)]", "expected `,`", {"a"}},
      {"#[x(a(b))]", "expected `,`", {"a"}},
      {"#[x(a b)]", "expected `,`", {"a"}},
      {"#[x(a: b)]", "expected `,`", {"a"}},
      {"#[x(a, b c)]", "expected `,`", {"a", "b"}},
  };
  for (const Case& c : cases) {
    const Attr attr(c.attribute);
    const Outcome got = read_options(attr.decl());
    EXPECT_EQ(got.error, c.error) << c.attribute;
    std::vector<std::string> expected;
    for (const std::string_view option : c.options) expected.push_back(canonical(option));
    EXPECT_EQ(got.options, expected) << c.attribute;
  }
}

TEST(NestedOptions, InnerAttributeRendersWithBang) {
  const Attr attr("#[value_enum]");
  // A copy is altered by hand, because the attribute parsed in front of the struct is an outer
  // one. The same path must now be printed with `#!`.
  AttributeDecl inner = attr.decl();
  inner.style = AttrStyle::Inner;
  EXPECT_EQ(read_options(inner).error, "expected attribute arguments in parentheses: #![value_enum(...)]");
  inner.args = AttrArgs::NameValue;
  // The tokens are `#`, `[`, `value_enum`, `]`, `struct`, so index 4 is `struct`.
  inner.arguments = TokenRange{&attr.tokens, 4, 5};  // any token will do as the value
  EXPECT_EQ(read_options(inner).error, "expected parentheses: #![value_enum(...)]");
}

TEST(NestedOptions, HandlerErrorsStopTheParse) {
  const Attr attr("#[x(a, b, c)]");
  std::vector<std::string> seen;
  const std::optional<ParseError> error = parse_nested(attr.decl(), [&](const NestedOption& option, TokenRange&) {
    seen.push_back(to_string(option.path));
    // The handler's own error must come back with its message and span unchanged, and `c` must not
    // be visited after it.
    if (option.is("b")) return std::optional<ParseError>(ParseError("unknown option b", option.span()));
    return std::optional<ParseError>();
  });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->messages, std::vector<std::string>{"unknown option b"});
  EXPECT_EQ(error->span, attr.tokens[6].span);  // # [ x ( a , b
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

TEST(NestedOptions, HandlerMayReadPastTheOption) {
  // A handler that takes `= value` itself: the parser goes on after it.
  const Attr attr("#[x(a = 1, b, c = \"s\")]");
  std::vector<std::string> seen;
  const std::optional<ParseError> error = parse_nested(attr.decl(), [&](const NestedOption& option, TokenRange& rest) {
    seen.push_back(to_string(option.path));
    // `rest` starts just after the option's path and is passed by reference, so moving it moves
    // the parser. For `a = 1` the two steps skip `=` and `1` and land on the comma; without them
    // the parser would report a missing comma. The empty check comes first so that no token is
    // looked up past the end of the list.
    if (!rest.empty() && is_punct(*rest.stream, rest.begin, '=')) rest.begin += 2;
    return std::optional<ParseError>();
  });
  EXPECT_FALSE(error);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(NestedOptions, OptionIsTheSingleIdentifierTest) {
  const Attr attr("#[x(skip, ::skip, a::skip, skipped)]");
  std::vector<bool> is_skip;
  std::vector<Span> spans;
  EXPECT_FALSE(parse_nested(attr.decl(), [&](const NestedOption& option, TokenRange&) {
    // True only for a lone identifier that matches in full: a leading `::`, a longer path or a
    // longer name such as `skipped` does not count.
    is_skip.push_back(option.is("skip"));
    spans.push_back(option.span());
    return std::optional<ParseError>();
  }));
  EXPECT_EQ(is_skip, (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(spans.at(0), attr.tokens[4].span);
}

TEST(NestedOptions, ErrorsPointAtTheOffendingToken) {
  const Attr literal("#[x(a, 3)]");
  const std::optional<ParseError> error =
      parse_nested(literal.decl(), [](const NestedOption&, TokenRange&) { return std::optional<ParseError>(); });
  ASSERT_TRUE(error);
  // Tokens 0 to 6 are `#`, `[`, `x`, `(`, `a`, `,` and `3`, so the error sits on the literal and
  // not on the list.
  EXPECT_EQ(error->span, literal.tokens[6].span);
  // A list that ends where a name is due fails at the attribute's last token.
  const Attr unfinished("#[x(a::)]");
  // Here the stream is `#`, `[`, `x`, `(`, `a`, `:`, `:`, `)`, `]`. The error lands on token 8,
  // the bracket that closes the attribute, and not on the `)` at 7.
  const std::optional<ParseError> at_end =
      parse_nested(unfinished.decl(), [](const NestedOption&, TokenRange&) { return std::optional<ParseError>(); });
  ASSERT_TRUE(at_end);
  EXPECT_EQ(at_end->span, unfinished.tokens[8].span);  // `]`
}

}  // namespace
}  // namespace talvex::testing
