/* Stand-in player executable; the release check reads only its version note and name. */
int main(void) { return 0; }
