// Whether this build runs under AddressSanitizer: GCC says so with __SANITIZE_ADDRESS__, Clang
// through __has_feature(address_sanitizer). VTRN_ADDRESS_SANITIZER is 1 or 0 under both.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VTRN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VTRN_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef VTRN_ADDRESS_SANITIZER
#define VTRN_ADDRESS_SANITIZER 0
#endif
