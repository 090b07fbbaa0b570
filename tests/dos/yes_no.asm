; A DOS .COM program that asks two yes/no questions, reading each answer
; through DOS without echo and asking again on any other key, and shows
; what it got.
        org 100h
        mov dx, first_question
        call ask
        mov dx, second_question
        call ask
        mov ax, 4C00h
        int 21h

; Asks the question at DX and writes "answer Y" or "answer N".
ask:    mov ah, 09h
        int 21h
.key:   mov ah, 08h             ; DOS: read a key, no echo
        int 21h
        and al, 0DFh            ; capitals
        cmp al, 'Y'
        je .got
        cmp al, 'N'
        jne .key
.got:   mov [answer_key], al
        mov ah, 09h
        mov dx, answer_text
        int 21h
        ret

first_question db 'Change the module list (Y/N)? $'
second_question db 'Really (Y/N)? $'
answer_text db 'answer '
answer_key db '?', 13, 10, '$'
