#!/usr/bin/env bash
# A cross compiler in CXX, as users set it for their own C/C++ dependencies
# when they cross-compile, and the host's compiler chosen apart, for the
# macros, which run on the host.
source "$(dirname "$0")/lib/common.sh"

host=$(host_triple)
mkdir -p "$scratch/with space"
ln -s "$(command -v g++)" "$scratch/with space/g++"
for how in "HOST_CXX=g++" "CXX_${host//-/_}=g++" "HOST_CXX=$scratch/with space/g++"; do
    env CXX=aarch64-linux-gnu-g++ "$how" \
        cargo run -p talvex_demo --locked --target-dir "$check_dir/target" -q >"$scratch/demo.out"
    grep -q . "$scratch/demo.out" || fail "the demo printed nothing with $how"
    pass "CXX=aarch64-linux-gnu-g++ with $how: the demo builds and runs"
done
