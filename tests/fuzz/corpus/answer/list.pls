[playlist]
NumberOfEntries=2
File1=http://h/a.ts
Title1=A: B
File2=C:\films\b.ts
