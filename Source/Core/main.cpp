// The terminal's payment application.
int main() { return 0; }
