// Placeholder until the runners land.
int main() { return 0; }
