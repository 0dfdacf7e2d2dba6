// quorvin: an X11 editor for BDF bitmap fonts.
#include "quorvin.h"

int main(int argc, char** argv) { QuorvinMain(argc, argv); }
