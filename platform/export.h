/*
 * Keeps marked symbols visible outside the library under hidden default visibility.
 */
#pragma once

#define PLATFORM_EXPORT __attribute__((visibility("default")))
