; A DOS MZ executable with a hand-written header: prints one line, creates
; CREATED.TXT in the current directory and exits with the number its command
; tail starts with (0 without one).
        org 0
header:
        db 'MZ'
        dw (file_end - header) % 512            ; bytes in the last page
        dw (file_end - header + 511) / 512      ; pages
        dw 0                                    ; relocations
        dw (code - header) / 16                 ; header paragraphs
        dw 1000h                                ; least extra paragraphs: room for the stack
        dw 0FFFFh                               ; most extra paragraphs
        dw 0                                    ; SS, from the load segment
        dw 0FFFEh                               ; SP
        dw 0                                    ; checksum
        dw start                                ; IP
        dw -((code - header) / 16)              ; CS: back by the header, so offsets match this file's
        dw 1Ch                                  ; relocation table (none)
        dw 0                                    ; overlay
        times 32 - ($ - header) db 0
code:

start:  mov bp, es              ; the PSP, for the tail
        push cs
        pop ds
        mov ah, 09h
        mov dx, ran_text
        int 21h
        mov ah, 3Ch             ; create file
        xor cx, cx
        mov dx, created_file
        int 21h
        jc failed
        mov bx, ax
        mov ah, 40h
        mov cx, created_end - created_text
        mov dx, created_text
        int 21h
        mov ah, 3Eh
        int 21h
        mov es, bp
        mov si, 81h
        xor bl, bl              ; the code
skip:   mov al, [es:si]
        cmp al, ' '
        jne digits
        inc si
        jmp skip
digits: mov al, [es:si]
        sub al, '0'
        jb finish
        cmp al, 9
        ja finish
        mov cl, al
        mov al, bl
        mov dl, 10
        mul dl
        add al, cl
        mov bl, al
        inc si
        jmp digits
finish: mov ah, 4Ch
        mov al, bl
        int 21h
failed: mov ax, 4CFFh
        int 21h

ran_text db 'DOS program ran', 13, 10, '$'
created_file db 'CREATED.TXT', 0
created_text db 'made by DOS', 13, 10
created_end:
file_end:
