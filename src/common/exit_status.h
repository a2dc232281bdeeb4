// Every status the program ends with, in one table: the README and the man
// page show the same one. The run-time errors end with their own numbers.
#pragma once

constexpr int kNormalEndStatus = 0;
// The surface could not be used before InitGraph, the window driver could
// not be loaded, --help or --version could not be written, or memory ran
// out with no export asked for.
constexpr int kGraphicsNotInitialisedStatus = 1;
constexpr int kOutputFailedStatus = 1;
constexpr int kOutOfMemoryStatus = 1;
// A bad command line, or a typed focus outside the director circle.
constexpr int kUsageStatus = 2;
constexpr int kRefusedEntryStatus = 2;
// Standard input ended before a number was typed.
constexpr int kEndOfInputStatus = 3;
// An asked-for export could not be written (nothing is left of it).
constexpr int kExportFailedStatus = 4;
// Run-time errors: a typed entry that is not a number, a value too large
// to store, and an invalid operation reaching a store.
constexpr int kInvalidNumberError = 106;
constexpr int kOverflowError = 205;
constexpr int kInvalidOperationError = 207;
// Ctrl+Break at a key read.
constexpr int kBreakStatus = 255;
