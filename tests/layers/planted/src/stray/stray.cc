// planted: a folder that no layer names
int stray() {
  return 2;
}
