//! Inner line doc: it's "quoted", with a \ backslash and a	tab.
//!Glued to the marker, and one with trailing spaces   
/*! Inner block doc with 'quotes' and "# */

/// Outer line doc with 'single' and "double" quotes, a \backslash\ and a	tab.
/// Letters: é ß ж 中文 ǅ; emoji: 😀 👍🏽 👨‍👩‍👧 ❤️
/// Combining: é (e and U+0301), ́ alone, ạ̀ two.
/// Zero width: a​b a‌b a‍b a﻿b soft­hyphen, a⁠b.
/// Controls: bell , escape , delete , next line , vertical tab , form feed .
/// Spaces: no-break  , em  , ideographic 　, line separator  , paragraph  .
/// Private use , unassigned ͸ and 􏿿, a tag 󠀁, a surrogate-free �.
/// A line doc that holds a block end */ and a raw string end "# and a \u{301} written out.
///
////Four slashes make no doc comment.
/** Outer block doc with "quotes", 'apostrophes' and a \ */
/**
 * A block doc over lines,
 *	with a tab.
 */
/***/
/**/
#[doc = "written as an attribute"]
pub struct S {
    /// A field's doc.
    pub a: u8,
}

mod m {
    //! An inner doc inside a module.
    /*! And a block one. */
}
