; A DOS .COM program that prints, works for two seconds, and prints again.
        org 100h
        mov ah, 09h
        mov dx, first_text
        int 21h
        xor ax, ax
        mov es, ax
        mov bx, [es:46Ch]       ; BIOS timer ticks, 18.2 a second
.work:  sti
        hlt
        mov ax, [es:46Ch]
        sub ax, bx
        cmp ax, 37
        jb .work
        mov ah, 09h
        mov dx, second_text
        int 21h
        mov ax, 4C00h
        int 21h

first_text db 'Reindexing started', 13, 10, '$'
second_text db 'Reindexing finished', 13, 10, '$'
