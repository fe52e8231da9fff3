// SPDX-License-Identifier: MIT
/* The floor of process start-up: a statically linked program that does nothing. */
int main(void) { return 0; }
