//! FakeEncode and FakeDecode compiled into real bincode 2 code.

use bincode::config::standard;
use bincode::{BorrowDecode, Decode, Encode};
use talvex_proc_macros::{FakeDecode, FakeEncode};

/// Holds data that must never reach the encoded form.
#[derive(Debug, PartialEq, FakeEncode, FakeDecode)]
struct Cache {
    entries: Vec<u64>,
}

impl Default for Cache {
    fn default() -> Self {
        Cache { entries: vec![42] }
    }
}

#[derive(Debug, PartialEq, Encode, Decode)]
struct Record {
    id: u32,
    cache: Cache,
    name: String,
}

#[test]
fn placeholder_writes_nothing_and_decodes_to_its_default() {
    let record = Record {
        id: 7,
        cache: Cache {
            entries: vec![1, 2, 3],
        },
        name: "seven".to_string(),
    };
    let bytes = bincode::encode_to_vec(&record, standard()).unwrap();
    assert_eq!(
        bytes,
        bincode::encode_to_vec((7u32, "seven"), standard()).unwrap()
    );

    let (decoded, read): (Record, usize) = bincode::decode_from_slice(&bytes, standard()).unwrap();
    assert_eq!(read, bytes.len());
    assert_eq!(
        decoded,
        Record {
            id: 7,
            cache: Cache::default(),
            name: "seven".to_string(),
        }
    );
}

#[test]
fn placeholder_alone_reads_and_writes_no_byte() {
    let cache = Cache {
        entries: vec![9; 100],
    };
    assert!(bincode::encode_to_vec(&cache, standard())
        .unwrap()
        .is_empty());
    let (decoded, read): (Cache, usize) = bincode::decode_from_slice(&[], standard()).unwrap();
    assert_eq!((decoded, read), (Cache::default(), 0));
    let (borrowed, read): (Cache, usize) =
        bincode::borrow_decode_from_slice(&[1, 2, 3], standard()).unwrap();
    assert_eq!((borrowed, read), (Cache::default(), 0));
}

/// A hand-written encoding around the placeholder: the placeholder sits
/// between two real values and must leave the byte stream untouched.
struct Framed {
    head: u8,
    cache: Cache,
    tail: u8,
}

impl Encode for Framed {
    fn encode<E: bincode::enc::Encoder>(
        &self,
        encoder: &mut E,
    ) -> Result<(), bincode::error::EncodeError> {
        self.head.encode(encoder)?;
        self.cache.encode(encoder)?;
        self.tail.encode(encoder)
    }
}

impl<Context> Decode<Context> for Framed {
    fn decode<D: bincode::de::Decoder<Context = Context>>(
        decoder: &mut D,
    ) -> Result<Self, bincode::error::DecodeError> {
        Ok(Framed {
            head: u8::decode(decoder)?,
            cache: Cache::decode(decoder)?,
            tail: u8::decode(decoder)?,
        })
    }
}

#[test]
fn placeholder_inside_a_hand_written_encoding() {
    let framed = Framed {
        head: 1,
        cache: Cache { entries: vec![5] },
        tail: 2,
    };
    let bytes = bincode::encode_to_vec(&framed, standard()).unwrap();
    assert_eq!(bytes, [1, 2]);
    let (decoded, _): (Framed, usize) = bincode::decode_from_slice(&bytes, standard()).unwrap();
    assert_eq!(
        (decoded.head, decoded.cache, decoded.tail),
        (1, Cache::default(), 2)
    );
}

/// A lifetime, a bounded type parameter, a const parameter with a default and
/// a where clause: `Context` and `'de` are added around them.
#[derive(Debug, PartialEq, FakeEncode, FakeDecode)]
struct View<'a, T: Clone, const N: usize = 4>
where
    T: Default,
{
    items: &'a [T],
}

impl<'a, T: Clone + Default, const N: usize> Default for View<'a, T, N> {
    fn default() -> Self {
        View { items: &[] }
    }
}

#[derive(Debug, PartialEq, Encode, BorrowDecode)]
struct Borrowing<'a> {
    text: &'a str,
    view: View<'a, u16>,
    wide: View<'a, u8, 16>,
}

#[test]
fn generic_placeholder_borrow_decodes_inside_a_borrowing_value() {
    let items = [1u16, 2, 3];
    let value = Borrowing {
        text: "borrowed",
        view: View { items: &items },
        wide: View { items: &[7, 8] },
    };
    let bytes = bincode::encode_to_vec(&value, standard()).unwrap();
    assert_eq!(
        bytes,
        bincode::encode_to_vec("borrowed", standard()).unwrap()
    );

    let (decoded, read): (Borrowing<'_>, usize) =
        bincode::borrow_decode_from_slice(&bytes, standard()).unwrap();
    assert_eq!(read, bytes.len());
    assert_eq!(
        decoded,
        Borrowing {
            text: "borrowed",
            view: View::default(),
            wide: View::default(),
        }
    );
}

#[test]
fn generic_placeholder_decodes_with_a_context() {
    let (view, read): (View<'static, u8>, usize) =
        bincode::decode_from_slice_with_context(&[0xFF], standard(), "any context").unwrap();
    assert_eq!((view, read), (View::default(), 0));
    let (view, _): (View<'_, u8, 2>, usize) =
        bincode::borrow_decode_from_slice_with_context(&[], standard(), 3.5f64).unwrap();
    assert_eq!(view, View::default());
}

/// Enums are accepted like structs, and either macro works without the other.
#[derive(Debug, Default, PartialEq, FakeEncode)]
enum Mode {
    #[default]
    Off,
    #[allow(dead_code)]
    On(u8),
}

#[derive(Debug, Default, PartialEq, FakeDecode)]
struct OnlyDecoded(u32);

#[test]
fn enums_and_single_derives() {
    assert!(bincode::encode_to_vec(Mode::On(3), standard())
        .unwrap()
        .is_empty());
    let (decoded, read): (OnlyDecoded, usize) =
        bincode::decode_from_slice(&[5, 5], standard()).unwrap();
    assert_eq!((decoded, read), (OnlyDecoded(0), 0));
}
