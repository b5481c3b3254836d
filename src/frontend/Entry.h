#pragma once
// The converter's entry: reads the command line, runs one conversion and
// logs a failure next to the executable.

namespace tabrix {

// Runs the converter as the process's main routine; returns the exit code.
int ConverterMain(int argc, char** argv);

}  // namespace tabrix
