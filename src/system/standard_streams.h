#pragma once
// The standard descriptors (0 to 2) a program was started without.
namespace vorsk {

// What writing to an output that came closed does once it is filled.
enum class MissingOutput {
    Discarded,  // the writes vanish, as on the null device
    Failing,    // the writes fail, as on a closed descriptor
};

// Opens the null device on each standard descriptor that is closed, so that
// none of ours takes its number: what we open next (a pipe, a file, the
// screen) would otherwise be read as input or written as output.
void openMissingStandardStreams(MissingOutput outputs);

}  // namespace vorsk
