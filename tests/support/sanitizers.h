// Whether the tests are built under AddressSanitizer, whose own memory use
// makes a run's peak memory say nothing about the program's.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ELLIPSE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ELLIPSE_UNDER_ASAN 1
#endif
#endif
