#pragma once
// What the program started that is in no group it can signal as one: a
// command's setsid'd leftovers, which come up to us (we are their subreaper)
// once the command's group is gone. Ended from a signal handler as the
// program ends, so that nothing it started outlives it.
namespace vorsk {

// Notes the children we have before any command runs (a shell's jobs when
// it exec'd us): they are not ours to end.
void noteChildrenNotStarted();

// Async-signal-safe and bounded: asks each child of ours not noted above,
// and each that comes up to us as its parent ends, to end (SIGTERM,
// continued so that it can); kills what is left a second later, and reaps.
// Without /proc nothing is found.
void endAdoptedFromHandler();

}  // namespace vorsk
