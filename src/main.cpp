/*
 * Passes the command line to runApplication(), whose result becomes the exit status.
 */
#include "app/Application.h"

int main(int argc, char* argv[]) {
    return corvalo::runApplication(argc, argv);
}
