// The program entry. Everything else lives in the libraries.
int main() { return 0; }
