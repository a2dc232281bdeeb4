// Every status the program ends with (the README and man page show this table).
#pragma once

constexpr int kNormalEndStatus = 0;
// No surface, no window driver, --help unwritten, or memory out without an export.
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
// Run-time errors: an entry not a number, a value too large, an invalid operation.
constexpr int kInvalidNumberError = 106;
constexpr int kOverflowError = 205;
constexpr int kInvalidOperationError = 207;
// Ctrl+Break at a key read.
constexpr int kBreakStatus = 255;
