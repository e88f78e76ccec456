// Runs the game library on the sample content.
#include <cstdio>

int main() {
    std::puts("quenda: nothing to run yet");
    return 0;
}
