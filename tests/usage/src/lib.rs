//! Holds the tests that compile real code against the macros; see `tests/`.
