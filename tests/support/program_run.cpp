/*
 * Runs the program through RunChild and folds its ending into one number as shells do: signal 9
 * gives 128 + 9 = 137.
 */
#include "support/program_run.h"

#include "support/child_run.h"

ProgramResult RunEllipse(const std::vector<std::string>& arguments, const std::string& input) {
  ChildSetup setup;
  setup.arguments = arguments;
  setup.inputBytes = input;
  ChildResult child = RunChild(setup);
  ProgramResult result;
  result.status = child.exited ? child.status : 128 + child.signal;
  result.out = std::move(child.out);
  result.err = std::move(child.err);
  return result;
}
