// The modes of voxa, one file each.
#ifndef VOXA_MODES_H
#define VOXA_MODES_H

// voxa x [BitsPrec]: the eleven-line report (report.cpp). argv[1] is x.
int run_report(int argc, char** argv);

#endif
