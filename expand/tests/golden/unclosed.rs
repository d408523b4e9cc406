struct Broken {
    a: u8,
