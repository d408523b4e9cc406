#[derive(EnumAll)]
enum Dir { North }
