// The darrow program: its work with the standard streams and the current directory.
#include "extractorRun.h"

int main(int argc, char** argv) {
    return darrowRun(argc, argv, toolIo{});
}
