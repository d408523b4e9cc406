/* The engine's C interface, called by the Rust proc-macro crate. */
#ifndef TALVEX_ENGINE_H
#define TALVEX_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  uint8_t* data;
  size_t size;
  /* 0: data holds the output token buffer; 1: data holds the UTF-8 failure
     message; 2: out of memory, data is null. */
  uint32_t status;
} TalvexResult;

TalvexResult talvex_expand(uint32_t macro_id, const uint8_t* input, size_t size);
void talvex_release(uint8_t* data);

#ifdef __cplusplus
}
#endif

#endif
