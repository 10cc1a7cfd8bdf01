/*
 * Hands the process arguments to korvani_main and returns its exit status.
 */
#include "korvani.h"

int main(int argc, char **argv)
{
    return korvani_main(argc, argv);
}
