// Placeholder until the dialog lands.
int main() { return 0; }
