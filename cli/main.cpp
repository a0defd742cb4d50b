// Placeholder until zelvoni-cli lands.
int main() { return 0; }
