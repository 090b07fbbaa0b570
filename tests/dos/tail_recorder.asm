; A DOS .COM program: writes its command tail, byte for byte, to TAIL.TXT in
; the current directory and prints one line.
        org 100h
        mov ah, 3Ch             ; create file
        xor cx, cx
        mov dx, tail_file
        int 21h
        jc failed
        mov bx, ax
        xor ch, ch
        mov cl, [80h]           ; the tail's length, then the tail at 81h
        mov dx, 81h
        mov ah, 40h             ; write
        int 21h
        mov ah, 3Eh             ; close
        int 21h
        mov ah, 09h
        mov dx, done_text
        int 21h
        mov ax, 4C00h
        int 21h
failed: mov ax, 4C01h
        int 21h

tail_file db 'TAIL.TXT', 0
done_text db 'Tail recorded', 13, 10, '$'
