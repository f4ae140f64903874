/* Header text without "struct" followed by a space; "structure" only resembles it. */
int pact;
structure val;
