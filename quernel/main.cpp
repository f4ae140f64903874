// quernel: writes the ASCII definition of one record type, or of the common fields.
#include "generator.h"

int main(int argc, char** argv) {
    return quernelRun(argc, argv, toolIo{});
}
