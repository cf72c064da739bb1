/*
 * Hands the command line to run and exits with its status.
 */
#include "cli.h"

int main(int argc, char** argv)
{
    return cpx::cli::run(argc, argv);
}
