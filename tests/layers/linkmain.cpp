// Links one layer whole and nothing above it: a call into a higher layer
// leaves a symbol the linker cannot find.
int main()
{
    return 0;
}
