/* The engine's C interface, called by the Rust proc-macro crate. The macros'
   numbers, the statuses and the token records that cross it are in
   talvex_wire.h. Its functions are named here, defined in host/engine.cpp,
   and declared for Rust in the extern block of src/lib.rs; the linker knows
   them by the versioned names of talvex_version.h. */
#ifndef TALVEX_ENGINE_H
#define TALVEX_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#include "host/talvex_version.h"
#include "host/talvex_wire.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  uint8_t* data;
  size_t size;
  uint32_t status; /* a TALVEX_STATUS_ value */
} TalvexResult;

/* Runs macro `macro_id` (a TALVEX_MACRO_ value) on the input records in
   `input`; the answer's data is released with talvex_engine_release. */
TalvexResult talvex_engine_expand(uint32_t macro_id, const uint8_t* input, size_t size);
void talvex_engine_release(uint8_t* data);

#ifdef __cplusplus
}
#endif

#endif
