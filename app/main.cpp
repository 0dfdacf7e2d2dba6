// quorvin: an X11 editor for BDF bitmap fonts.
#include "start/startup.h"

int main(int argc, char** argv) { QuorvinMain(argc, argv); }
