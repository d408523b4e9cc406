#[derive(Debug)]
pub enum Dir {
    North,
    South,
}
